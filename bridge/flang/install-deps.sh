#!/usr/bin/env bash
# Installs flang 19 from Debian's packages where it is missing (root with apt-get only); the
# flang bridge and its checks need it. Never fails the caller: without flang the bridge's
# CMake says so and the flang checks are reported as skipped.
set -u
if command -v flang-new-19 >/dev/null 2>&1; then exit 0; fi
if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
  { apt-get update -qq && apt-get install -y -qq flang-19; } || echo "flang-19 could not be installed: the flang bridge is not built" >&2
else
  echo "flang-19 is missing and cannot be installed here: the flang bridge is not built" >&2
fi
exit 0
