// The arguments of a step run without a window and of the update:
//   kelt --run STEP [--project DIR] [--design NAME] [--yes|--no] [--no-cache]
//   kelt --update [--dry-run] [--download] [--no-cache] [--project DIR]
//                 [--design NAME]
//   kelt --inputs STEP [--project DIR] [--design NAME]
//   kelt --rebuild STEP [--project DIR] [--design NAME]
//   kelt --provenance FILE [--json]
//   kelt --verify FILE [--key PUB] [--project DIR] [--rebuild]
//   kelt --keygen
//   kelt --cache-stats [--project DIR]
//   kelt --cache-explain STEP [--project DIR] [--design NAME]
#pragma once

#include "core/UserPort.h"

#include <optional>
#include <string>
#include <vector>

namespace kelt::cli {

struct HeadlessRequest {
  std::string step;             // funcsim, timesim, synth, implement
  std::string project;          // empty: the project PROJECT.LST names
  std::string design;           // empty: the design of the project's settings
  std::optional<Answer> answer; // --yes / --no; none: each box's default
  bool update = false;          // --update: every out-of-date step
  bool dryRun = false;          // --dry-run: only say what would run
  bool download = false;        // --download: the download is a step too
  bool noCache = false;   // --no-cache: run every step, restore and keep none
  std::string inputs;     // --inputs STEP: what its last good run read
  std::string rebuild;    // --rebuild STEP: run it again in a copy and compare
  std::string provenance; // --provenance FILE: what made the product
  bool json = false;      // --json: the statement itself
  std::string verify;     // --verify FILE: check it against its inputs
  std::string key;        // --key PUB: the public key to check with
  bool verifyRebuild = false; // --verify FILE --rebuild: and rebuild its step
  bool keygen = false;        // --keygen: make a signing key pair
  bool cacheStats = false;    // --cache-stats: what the cache did
  std::string cacheExplain;   // --cache-explain STEP: why it missed
};

struct ParsedRun {
  bool isRun = false; // the arguments ask for a run without windows
  HeadlessRequest request;
  std::string error; // bad usage: why
};

// Whether the arguments after the program name ask for a run without
// windows: --run, --update or one of the update's switches.
bool AsksForRun(const std::vector<std::string>& arguments);

// Reads the arguments after the program name. isRun is false when they hold
// none of --run, --update and its switches (the program then opens its
// window); error is set for bad usage.
ParsedRun ParseRunArguments(const std::vector<std::string>& arguments);

} // namespace kelt::cli
