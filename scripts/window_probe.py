#!/usr/bin/python3
"""What a user's desktop sees of the running program, for the real-window checks.

  controls [PID]     the meditation's Start/Stop button and its readout, as
                     shell assignments: name, text and place on the screen,
                     read through the accessibility bus (of program PID)
  lists PID          the entry each drop-down list of program PID shows, a
                     line each, in the window's order
  press PID NAME [WINDOW]
                     presses the push button of program PID so named, in any
                     of its windows or in the one of that title
  checked PID NAME WINDOW
                     1 when the check box so named in the window of that
                     title is ticked, else 0
  toggle PID NAME WINDOW
                     clicks that check box, as the user's click does
  clock PID          the clock readout's text in program PID's main window,
                     read through the accessibility bus
  work TITLE         an ordinary window so titled, until ended; prints its id
  cover              covers the whole screen with a window until ended, as a
                     screen locker does (override-redirect, above all)
  panel HEIGHT       a desktop panel along the screen's foot until ended:
                     a dock window that reserves HEIGHT pixels (a strut)
  extents PID WINDOW the window of program PID so titled and each of its
                     controls, a line each: role, name and place on the
                     screen (x, y, width, height), tabs between
  frame PID          the name of program PID's main window (a frame) on the
                     accessibility bus, as a screen reader reads it
  told PID           until ended, each name program PID's main window is
                     told to have, a line each, as a screen reader hears of it
                     (the bus's name-change events)
  ping WINDOW        sends the window manager's _NET_WM_PING and prints the
                     milliseconds until the answer (9999: none within 5 s)
  pings WINDOW SECONDS
                     pings the window one ping after another, 50 ms apart,
                     for SECONDS, and prints the slowest answer's milliseconds
"""
import sys
import time


def meditation_controls(pid=None):
    # The program registers with the bus a moment after its window shows.
    for _ in range(100):
        found = find_meditation_controls(pid)
        if found:
            return found
        time.sleep(0.1)
    raise SystemExit("the main window's meditation controls are not on the accessibility bus")


def find_meditation_controls(pid):
    import pyatspi
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is None or (pid is not None and app.get_process_id() != pid):
            continue
        for frame in app:
            if frame is None or frame.name != "Selvantora Meditation Timer":
                continue
            found = {}
            def walk(node):
                for child in node:
                    if child is None:
                        continue
                    role = child.getRole()
                    name = child.name or ""
                    if role == pyatspi.ROLE_PUSH_BUTTON and name.startswith("Meditation Timer St"):
                        found["button"] = child
                    elif role in (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY) and \
                            name.startswith("Meditation Timer Remaining"):
                        found["readout"] = child
                    walk(child)
            walk(frame)
            if len(found) == 2:
                return found
    return None


def controls(pid=None):
    import pyatspi
    found = meditation_controls(pid)
    for key, node in found.items():
        box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        print(f"{key}_x={box.x} {key}_y={box.y} {key}_w={box.width} {key}_h={box.height}")
    button = found["button"].name.split()[-1]
    text = found["readout"].queryText()
    readout = text.getText(0, text.characterCount)
    print(f"button_text='{button}' readout_text='{readout}'")


def shown_entry(combo):
    import pyatspi
    for inner in combo:
        if inner is None or inner.getRole() != pyatspi.ROLE_LIST:
            continue
        for line in inner:
            if line is not None and line.getState().contains(pyatspi.STATE_SELECTED):
                return line.name
    return ""


def lists(pid):
    import pyatspi
    for _ in range(100):
        for app in pyatspi.Registry.getDesktop(0):
            if app is None or app.get_process_id() != pid:
                continue
            found = []
            def walk(node):
                for child in node:
                    if child is None:
                        continue
                    if child.getRole() == pyatspi.ROLE_COMBO_BOX:
                        # Named by its label; the entry it shows is the
                        # selected line of the list inside, none when empty.
                        found.append(shown_entry(child))
                        continue
                    walk(child)
            walk(app)
            if found:
                print("\n".join(found))
                return
        time.sleep(0.1)
    raise SystemExit("no drop-down lists of program %d on the accessibility bus" % pid)


def find_in(pid, window, test):
    """The first node of program pid (in the window of that title) that passes test."""
    import pyatspi
    for app in pyatspi.Registry.getDesktop(0):
        if app is None or app.get_process_id() != pid:
            continue
        def find(node):
            for child in node:
                if child is None:
                    continue
                if test(child):
                    return child
                inner = find(child)
                if inner is not None:
                    return inner
            return None
        for frame in app:
            if frame is not None and (window is None or frame.name == window):
                found = find(frame)
                if found is not None:
                    return found
    return None


def panel(height):
    from Xlib import display, Xutil
    d = display.Display()
    screen = d.screen()
    width = screen.width_in_pixels
    top = screen.height_in_pixels - height
    w = screen.root.create_window(0, top, width, height, 0, screen.root_depth,
                                  background_pixel=screen.black_pixel)
    atom = d.intern_atom
    w.change_property(atom("_NET_WM_WINDOW_TYPE"), atom("ATOM"), 32, [atom("_NET_WM_WINDOW_TYPE_DOCK")])
    # left, right, top, bottom, then the start and end of each edge's span
    w.change_property(atom("_NET_WM_STRUT_PARTIAL"), atom("CARDINAL"), 32,
                      [0, 0, 0, height, 0, 0, 0, 0, 0, 0, 0, width - 1])
    w.change_property(atom("_NET_WM_STRUT"), atom("CARDINAL"), 32, [0, 0, 0, height])
    # Its place asked for, as a panel does; else the window manager centres it.
    w.set_wm_normal_hints(flags=Xutil.USPosition | Xutil.PPosition | Xutil.USSize | Xutil.PSize,
                          x=0, y=top, width=width, height=height)
    w.map()
    hold(d, "ready")


def work_window(title):
    """An ordinary window the user works in, focused as the window manager maps it."""
    from Xlib import display, Xutil
    d = display.Display()
    screen = d.screen()
    w = screen.root.create_window(100, 100, 400, 300, 0, screen.root_depth,
                                  background_pixel=screen.white_pixel)
    w.set_wm_name(title)
    w.set_wm_hints(flags=Xutil.InputHint, input=1)
    w.map()
    hold(d, "%#x" % w.id)


def hold(d, word):
    """Says word once the window shows, and keeps it until ended."""
    import signal
    d.sync()
    print(word, flush=True)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    while True:
        time.sleep(1)


def extents(pid, title):
    import pyatspi
    def line(node):
        box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return "%s\t%s\t%d\t%d\t%d\t%d" % (node.getRoleName(), node.name.replace("\t", " "),
                                         box.x, box.y, box.width, box.height)
    for _ in range(100):
        for app in pyatspi.Registry.getDesktop(0):
            if app is None or app.get_process_id() != pid:
                continue
            for frame in app:
                if frame is not None and frame.name == title and frame.childCount > 0:
                    # The controls are the window's own children; what a
                    # list holds inside it is not a control of the dialog.
                    print("\n".join([line(frame)] + [line(c) for c in frame if c is not None]))
                    return
        time.sleep(0.1)
    raise SystemExit("no window \"%s\" of program %d on the accessibility bus" % (title, pid))


def frame(pid):
    import pyatspi
    for _ in range(100):
        for app in pyatspi.Registry.getDesktop(0):
            if app is None or app.get_process_id() != pid:
                continue
            for node in app:
                if node is not None and node.getRole() == pyatspi.ROLE_FRAME:
                    print(node.name)
                    return
        time.sleep(0.1)
    raise SystemExit("no main window of program %d on the accessibility bus" % pid)


def told(pid):
    import pyatspi
    import signal

    def heard(event):
        source = event.source
        try:
            if source.getRole() == pyatspi.ROLE_FRAME and source.get_process_id() == pid:
                print(event.any_data.name if hasattr(event.any_data, "name") else event.any_data,
                      flush=True)
        except Exception:  # the window may be gone
            pass
    pyatspi.Registry.registerEventListener(heard, "object:property-change:accessible-name")
    signal.signal(signal.SIGTERM, lambda *_: pyatspi.Registry.stop())
    print("listening", flush=True)
    pyatspi.Registry.start()


def press(pid, name, window=None):
    import pyatspi
    for _ in range(100):
        button = find_in(pid, window, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and (
            n.name == name or n.name.endswith(" " + name)))
        if button is not None:
            button.queryAction().doAction(0)
            return
        time.sleep(0.1)
    raise SystemExit("no button \"%s\" in program %d" % (name, pid))


def check_box(pid, name, window):
    import pyatspi
    for _ in range(100):
        box = find_in(pid, window, lambda n: n.getRole() == pyatspi.ROLE_CHECK_BOX and n.name == name)
        if box is not None:
            return box
        time.sleep(0.1)
    raise SystemExit("no check box \"%s\" in program %d" % (name, pid))


def checked(pid, name, window):
    import pyatspi
    state = check_box(pid, name, window).getState()
    print(1 if state.contains(pyatspi.STATE_CHECKED) else 0)


def toggle(pid, name, window):
    check_box(pid, name, window).queryAction().doAction(0)


def clock(pid):
    import pyatspi
    for _ in range(100):
        node = find_in(pid, "Selvantora Meditation Timer", lambda n: n.name == "Clock" and
                       n.getRole() in (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY, pyatspi.ROLE_LABEL))
        if node is not None:
            text = node.queryText()
            print(text.getText(0, text.characterCount))
            return
        time.sleep(0.1)
    raise SystemExit("no clock readout in program %d" % pid)


def cover():
    from Xlib import display
    d = display.Display()
    screen = d.screen()
    window = screen.root.create_window(0, 0, screen.width_in_pixels, screen.height_in_pixels, 0,
                                       screen.root_depth, override_redirect=True,
                                       background_pixel=screen.black_pixel)
    window.map()
    window.raise_window()
    hold(d, "covered")


def ping(window_id):
    print(_pinger(window_id)())


def pings(window_id, seconds):
    one, slowest, end = _pinger(window_id), 0, time.monotonic() + seconds
    while time.monotonic() < end:
        slowest = max(slowest, one())
        time.sleep(0.05)
    print(slowest)


def _pinger(window_id):
    """A function that pings the window and returns the milliseconds until
    its answer (9999: none within 5 s)."""
    from Xlib import X, display
    from Xlib.protocol import event
    d = display.Display()
    root = d.screen().root
    # Qt answers to root with StructureNotify, others with SubstructureNotify.
    root.change_attributes(event_mask=X.StructureNotifyMask | X.SubstructureNotifyMask)
    window = d.create_resource_object("window", int(window_id, 0))
    protocols = d.intern_atom("WM_PROTOCOLS")
    net_wm_ping = d.intern_atom("_NET_WM_PING")

    def one():
        stamp = int(time.monotonic() * 1000) & 0xFFFFFFFF
        message = event.ClientMessage(window=window, client_type=protocols,
                                      data=(32, [net_wm_ping, stamp, window.id, 0, 0]))
        sent = time.monotonic()
        window.send_event(message, event_mask=0)
        d.flush()
        while time.monotonic() - sent < 5:
            while d.pending_events():
                e = d.next_event()
                if e.type == X.ClientMessage and e.client_type == protocols:
                    values = e.data[1]
                    if values[0] == net_wm_ping and values[1] == stamp:
                        return round((time.monotonic() - sent) * 1000)
            time.sleep(0.002)
        return 9999
    return one


if __name__ == "__main__":
    command = sys.argv[1] if len(sys.argv) > 1 else ""
    if command == "controls":
        controls(int(sys.argv[2]) if len(sys.argv) > 2 else None)
    elif command == "lists":
        lists(int(sys.argv[2]))
    elif command == "press":
        press(int(sys.argv[2]), sys.argv[3], sys.argv[4] if len(sys.argv) > 4 else None)
    elif command == "checked":
        checked(int(sys.argv[2]), sys.argv[3], sys.argv[4])
    elif command == "toggle":
        toggle(int(sys.argv[2]), sys.argv[3], sys.argv[4])
    elif command == "clock":
        clock(int(sys.argv[2]))
    elif command == "work":
        work_window(sys.argv[2])
    elif command == "cover":
        cover()
    elif command == "panel":
        panel(int(sys.argv[2]))
    elif command == "extents":
        extents(int(sys.argv[2]), sys.argv[3])
    elif command == "frame":
        frame(int(sys.argv[2]))
    elif command == "told":
        told(int(sys.argv[2]))
    elif command == "ping":
        ping(sys.argv[2])
    elif command == "pings":
        pings(sys.argv[2], float(sys.argv[3]))
    else:
        raise SystemExit(__doc__)
