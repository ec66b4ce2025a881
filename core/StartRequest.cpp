// The request the launcher is starting.
#include "StartRequest.h"

namespace kelt {
namespace {

// Holds the request only while the port's Start runs, then puts the previous pointer back, so a
// nested start leaves the outer one's request in place.
const StartRequest* g_starting = nullptr;

} // namespace

StartResult StartAsRequested(const StartRequest& request) {
  const StartRequest* outer = g_starting;
  g_starting = &request;
  const StartResult started =
      Launcher().Start(request.command, request.style, request.LifetimeOf());
  g_starting = outer;
  return started;
}

const StartRequest* RequestBeingStarted() {
  return g_starting;
}

} // namespace kelt
