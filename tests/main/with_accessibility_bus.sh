#!/bin/sh
# Runs a command on a private session bus whose accessibility bus is already started, as a desktop
# with a screen reader has it; Qt's bridge only watches for that bus and never starts it.
exec dbus-run-session -- sh -c \
    'dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null &&
     exec "$@"' sh "$@"
