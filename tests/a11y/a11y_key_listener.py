# A screen reader's key listener on the accessibility bus, registered as
# Orca registers its own (every modifier mask, presses and releases, able
# to consume): prints "ready" once registered, then one JSON line a key,
# and consumes KP_Enter as a reader's command key.
import json
import sys

import pyatspi

KP_ENTER = 0xFF8D


def heard(event):
    print(json.dumps({"type": int(event.type), "keysym": int(event.id), "keycode": int(event.hw_code),
                      "modifiers": int(event.modifiers), "text": event.event_string,
                      "is_text": bool(event.is_text)}), flush=True)
    return event.id == KP_ENTER


pyatspi.Registry.registerKeystrokeListener(heard, mask=list(range(256)),
                                           kind=(pyatspi.KEY_PRESSED_EVENT, pyatspi.KEY_RELEASED_EVENT))
print("ready", flush=True)
try:
    pyatspi.Registry.start()
except KeyboardInterrupt:
    sys.exit(0)
