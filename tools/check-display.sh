#!/usr/bin/env bash
# Prints, in one line, why the program could not reach a display server, or
# nothing when one answers. make run asks before it builds, since the program
# itself exits silently without a display.
# An X server is asked with xdpyinfo when that is installed (it also proves
# the authorisation); otherwise its socket is looked for, so that running
# needs no X client tools. SDL_VIDEODRIVER set by hand is trusted as it is.
#   check-display.sh
set -u

wayland_socket() {
  local socket=$WAYLAND_DISPLAY
  [[ $socket == /* || -z ${XDG_RUNTIME_DIR:-} ]] || socket=$XDG_RUNTIME_DIR/$socket
  echo "$socket"
}

# DISPLAY is [host]:number[.screen]; no host (or "unix") means the local socket.
x_server_answers() {
  if command -v xdpyinfo >/dev/null; then
    timeout 5 xdpyinfo >/dev/null 2>&1
    return
  fi
  local host=${DISPLAY%:*} number=${DISPLAY##*:}
  number=${number%%.*}
  [[ $number =~ ^[0-9]+$ ]] || return 1
  if [[ -z $host || $host == unix ]]; then
    [[ -S /tmp/.X11-unix/X$number ]]
  else
    timeout 2 bash -c 'exec 3<>"/dev/tcp/$0/$1"' "$host" $((6000 + number)) 2>/dev/null
  fi
}

[[ -n ${SDL_VIDEODRIVER:-} ]] && exit 0
if [[ -n ${WAYLAND_DISPLAY:-} && $(wayland_socket) == /* && -S $(wayland_socket) ]]; then
  exit 0
fi
if [[ -n ${DISPLAY:-} ]] && x_server_answers; then
  exit 0
fi

if [[ -n ${DISPLAY:-} ]]; then
  echo "calcul needs a display: the X server DISPLAY=$DISPLAY does not answer"
elif [[ -n ${WAYLAND_DISPLAY:-} && $(wayland_socket) != /* ]]; then
  echo "calcul needs a display: WAYLAND_DISPLAY=$WAYLAND_DISPLAY but XDG_RUNTIME_DIR is not set"
elif [[ -n ${WAYLAND_DISPLAY:-} ]]; then
  echo "calcul needs a display: no Wayland server at $(wayland_socket)"
else
  echo "calcul needs a display: neither DISPLAY nor WAYLAND_DISPLAY is set"
fi
