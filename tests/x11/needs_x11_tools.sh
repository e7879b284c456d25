# Sourced by the scripts that play in a real X session: ends the script as skipped (status 77)
# where one of the tools it needs is not installed.
for tool in Xvfb openbox xdotool; do
    if ! command -v "$tool" >/dev/null; then
        echo "skipped: $tool is not installed (make test installs it)"
        exit 77
    fi
done
# The window goes to the test's own X server, whatever driver the other tests ask SDL for (the
# Debian build runs them with SDL_VIDEODRIVER=offscreen).
unset SDL_VIDEODRIVER
