#!/bin/sh
# A PipeWire daemon and its session manager in the caller's XDG_RUNTIME_DIR;
# run inside dbus-run-session, in a process group of its own.
#
#   pipewire_session.sh <pid>
#
# The session manager gives up at once when the daemon's socket is not there
# yet, so it starts once the socket is. The session ends with the process
# <pid> (the test that wanted it), so a test that dies without its clean-up
# leaves no daemon behind.
watched="$1"
pipewire &
daemon=$!
while [ ! -S "$XDG_RUNTIME_DIR/pipewire-0" ]; do
  kill -0 "$daemon" 2>/dev/null || exit 1
  sleep 0.05
done
wireplumber &
while kill -0 "$watched" 2>/dev/null; do sleep 0.5; done
kill 0
