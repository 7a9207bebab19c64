#!/usr/bin/python3
"""What a screen reader says of each control of a window, as the accessibility
bus reports it (window_probe.py extents):

    accessible_names.py EXTENTS

Fails, a line each, on a control of the table below that is missing or named
otherwise (a drop-down list by its entry rather than its label, say), on a
name with blanks at either end, and on two controls of one window with the
same role and name, which a screen reader could not tell apart.
"""
import sys

# Each window's controls as they must be announced: role, then name. The
# labels themselves are there too, as a reader reads them when reviewing.
TABLE = {
    "Selvantora Meditation Timer": [
        ("panel", "Meditation Timer"),
        ("panel", "Reminder Timer"),
        ("panel", "Options"),
        ("combo box", "Meditation Time (minutes):"),
        ("combo box", "Delay Time (seconds):"),
        ("combo box", "Meditation Timer Sound:"),
        ("push button", "Meditation Timer Start"),
        ("push button", "Meditation Timer Test Sound"),
        ("text", "Meditation Timer Remaining Time:"),
        ("combo box", "Interval Time (minutes):"),
        ("combo box", "Reminder Timer Sound:"),
        ("push button", "Reminder Timer Start"),
        ("push button", "Reminder Timer Test Sound"),
        ("text", "Reminder Timer Remaining Time:"),
        ("text", "Clock"),
        ("check box", "Use Clock Bells (on the hour, etc.)"),
        ("check box", "Use Customized Daily Alarm Bells"),
        ("push button", "Options"),
        ("push button", "Help"),
        ("push button", "About Selvantora"),
    ],
    "Selvantora Options": [
        ("panel", "Custom Times"),
        ("panel", "Clock Bells"),
        ("panel", "Customized Daily Alarm Bells"),
        ("text", "Custom Meditation Time:"),
        ("label", "Custom Meditation Time: mins."),
        ("text", "Custom Reminder Time:"),
        ("label", "Custom Reminder Time: mins."),
        ("text", "Max. Random Reminder Time:"),
        ("label", "Max. Random Reminder Time: mins."),
        ("check box", "Automatically Start Reminder Timer"),
        ("check box", "Synchronize Reminder Timer to Clock"),
        ("combo box", "Hourly Sound:"),
        ("combo box", "Half-Hourly Sound:"),
        ("combo box", "Quarter-Hourly Sound:"),
        ("list", "Time:"),
        ("list", "Sound:"),
        ("push button", "Delete"),
        ("push button", "Add Alarm Bell"),
        ("check box", "Start Selvantora When I Log In"),
        ("check box", "Keep Bells Quiet While I Am Busy"),
        ("push button", "OK"),
        ("push button", "Cancel"),
    ],
    "Add Customized Daily Alarm Bell": [
        ("combo box", "Day:"),
        ("combo box", "Hour:"),
        ("combo box", "Min:"),
        ("combo box", "AM/PM:"),
        ("combo box", "Sound:"),
        ("text", "New Alarm Bell"),
        ("push button", "OK"),
        ("push button", "Cancel"),
    ],
    "About Selvantora": [
        ("panel", "Contact Information"),
        ("push button", "OK"),
    ],
}


def faults(rows):
    window, controls = rows[0], rows[1:]
    title = window[1]
    found = []
    seen = {}
    for role, name in ((row[0], row[1]) for row in controls):
        if name != name.strip():
            found.append("%s \"%s\" has blanks at its ends" % (role, name))
        if name:
            seen[(role, name)] = seen.get((role, name), 0) + 1
    for (role, name), times in sorted(seen.items()):
        if times > 1:
            found.append("%d controls are %s \"%s\"" % (times, role, name))
    for role, name in TABLE.get(title, []):
        if (role, name) not in seen:
            named = sorted(n for r, n in seen if r == role)
            found.append("no %s \"%s\" (the %ss are named %s)" % (role, name, role, named))
    if title not in TABLE:
        found.append("no table for this window")
    return ["%s: %s" % (title, f) for f in found]


def main():
    rows = [line.rstrip("\n").split("\t") for line in open(sys.argv[1], encoding="utf-8")
            if line.strip()]
    found = faults(rows)
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
