#!/usr/bin/env bash
# Plays the sample drama: installs what the build needs, builds the player, the stand-in server and the sample,
# starts `plotwave-sim-server` on a free loopback port with the built sample drama, writes a build configuration
# pointing at it and runs `plotwave`: in a window when a display is present, else off-screen through the autoplay
# scenario samples/autoplay.json. The server stops when the player ends, however it ends.
#
#   scripts/play.sh [--no-build] [--build-dir DIR] [--sample NAME] [plotwave arguments...]
#
#   --no-build      use what DIR already holds (the end-to-end tests)
#   --build-dir     the build folder (default build/default)
#   --sample        the sample drama under samples/ (default harbor-lights)
# Any other argument goes to `plotwave`. `--offscreen` forces the off-screen run; `--autoplay FILE` plays another
# scenario; `--data-dir DIR` keeps the player's data in DIR (default: build/default/play-data for the window, a
# fresh temporary folder for the autoplay run, so that it starts as a first launch).
# The player's exit code is this script's: 0, or 3 when an autoplay step failed or timed out.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/default
sample=harbor-lights
do_build=1
args=()
offscreen=0
autoplay=0
data_dir=
while (($#)); do
  case "$1" in
    --no-build) do_build=0 ;;
    --build-dir) build=${2:?--build-dir needs a folder}; shift ;;
    --sample) sample=${2:?--sample needs a name}; shift ;;
    --offscreen|--headless) offscreen=1; args+=("$1") ;;
    --autoplay) autoplay=1; args+=("$1" "${2:?--autoplay needs a scenario}"); shift ;;
    --data-dir) data_dir=${2:?--data-dir needs a folder}; shift ;;
    *) args+=("$1") ;;
  esac
  shift
done

if ((do_build)); then
  scripts/install-deps.sh
  cmake --preset default
  cmake --build --preset default -j"${PLOTWAVE_BUILD_JOBS:-4}" --target plotwave plotwave-sim-server plotwave_samples
fi

player=$build/src/main/plotwave
server_program=$build/tools/sim-server/app/plotwave-sim-server
fixture=$build/samples/$sample/fixture.json
for need in "$player" "$server_program" "$fixture"; do
  [[ -e $need ]] || { echo "play.sh: '$need' is missing; build first (without --no-build)" >&2; exit 2; }
done

if [[ -z ${DISPLAY:-}${WAYLAND_DISPLAY:-} ]] && ((!offscreen)); then
  offscreen=1
  args+=(--offscreen)
fi
if ((offscreen)) && ((!autoplay)); then
  autoplay=1
  args+=(--virtual-clock --autoplay samples/autoplay.json)
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/plotwave-play.XXXXXX")
server_pid=
stop_server() {
  if [[ -n $server_pid ]] && kill -0 "$server_pid" 2>/dev/null; then
    kill -TERM "$server_pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$server_pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap stop_server EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

if [[ -z $data_dir ]]; then
  if ((autoplay)); then data_dir=$work/data; else data_dir=$build/play-data; fi
fi

# A secret of this run only: the server checks it, the player sends it, neither may log it.
secret=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
"$server_program" --fixture "$fixture" --host 127.0.0.1 --port 0 --client-secret "$secret" \
  >"$work/server.out" 2>"$work/server.err" &
server_pid=$!
for _ in $(seq 100); do
  grep -q '^content_url=' "$work/server.out" 2>/dev/null && break
  kill -0 "$server_pid" 2>/dev/null || { cat "$work/server.err" >&2; echo "play.sh: the server did not start" >&2; exit 1; }
  sleep 0.1
done
grep -q '^content_url=' "$work/server.out" || { echo "play.sh: the server did not say where it listens" >&2; exit 1; }
api_url=$(sed -n 's/^api_url=//p' "$work/server.out")
token_url=$(sed -n 's/^token_url=//p' "$work/server.out")
# The drama's own package name: the first one its source names (the built fixture also names other apps').
package=$(grep -o '"package_name": *"[^"]*"' "samples/$sample/drama.json" | head -n1 | sed 's/.*: *"\([^"]*\)"/\1/')

config=$work/build-config.json
(umask 077 && printf '{"api_url": "%s", "token_url": "%s", "client_secret": "%s", "package_name": "%s",\n "connect_timeout_ms": 3000, "timeout_ms": 10000}\n' \
  "$api_url" "$token_url" "$secret" "$package" >"$config")

echo "play.sh: the stand-in server listens at ${api_url%/api}; the player's data is in $data_dir" >&2
status=0
"$player" --config "$config" --data-dir "$data_dir" "${args[@]}" || status=$?
exit "$status"
