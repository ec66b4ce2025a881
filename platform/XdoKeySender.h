// Types keystroke scripts into the focused window through libxdo (XTEST),
// one group at a time, and syncs with the X server after each group.
// Characters the keyboard map lacks go through spare key codes bound for as
// long as the sender lives, each binding confirmed before it is typed.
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

  // Pause between two keys, for receivers that read keys slowly.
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
