// Types keystroke scripts into the focused window through libxdo (XTEST),
// one group at a time, and syncs with the X server after each group.
#pragma once

#include "core/LauncherPort.h"

#include <chrono>
#include <memory>
#include <string>

namespace kelt {

class XdoKeySender {
public:
  XdoKeySender();
  ~XdoKeySender();
  XdoKeySender(const XdoKeySender&) = delete;
  XdoKeySender& operator=(const XdoKeySender&) = delete;

  // Pause between two keys: the receiver reads a remapped key code (for
  // characters the keyboard map lacks) before the next key changes it.
  void SetKeyDelay(std::chrono::microseconds delay) { m_delay = delay; }

  KeysResult Send(const std::string& group);

private:
  // Types UTF-8 text into the focused window; an xdo status.
  int TypeText(const std::string& text);

  struct Xdo;
  std::unique_ptr<Xdo> m_xdo; // opened on first use
  std::string m_openError;
  std::chrono::microseconds m_delay{3000};
};

} // namespace kelt
