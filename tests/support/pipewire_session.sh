#!/bin/sh
# A PipeWire daemon and its session manager in the caller's XDG_RUNTIME_DIR;
# run inside dbus-run-session. The session manager gives up at once when the
# daemon's socket is not there yet, so it starts once the socket is.
pipewire &
daemon=$!
while [ ! -S "$XDG_RUNTIME_DIR/pipewire-0" ]; do
  kill -0 "$daemon" 2>/dev/null || exit 1
  sleep 0.05
done
wireplumber &
wait
