// One program per folder: a second start where one already runs asks that
// one to show itself and ends, so no bell rings twice and no settings file
// is written over by the other's.
#pragma once

#include <functional>
#include <string>

class QObject;

namespace linuxhost {

struct FolderClaim {
    bool first = true;  // false: another program runs here (and was asked to show itself)
    int lockFd = -1;    // held by the first one
    int listenFd = -1;  // where later starts ask, for the first one
    std::string lockPath, socketPath;
};

// Claims the current directory, judged by its device and inode however its
// path is spelled. Needs no display: call it before the application. A lock
// left by a program that crashed goes with it, so it never stops a start.
// A program closing as it is asked is let go of, and the asker starts in its
// place. Without a runtime directory to keep the lock in, every start is a
// first. With `showFirst` false (a start at login) the one running is left
// as it is.
FolderClaim ClaimCurrentFolder(bool showFirst);

// Removes the claim's files as the program ends cleanly.
void ReleaseFolder(const FolderClaim& claim);

// Calls `show` with the desktop's activation token (maybe empty) whenever a
// later start in this folder asks, never waiting for one that is slow to
// say it, and with `show` false for one that only asks whether this one runs
// on; it returns false when the program is closing, and the later start is
// not answered. The watch belongs to `parent`.
void AnswerLaterStarts(const FolderClaim& claim, QObject* parent,
                       std::function<bool(const std::string& token, bool show)> show);

}  // namespace linuxhost
