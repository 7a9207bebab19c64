// One program per folder: a second start where one already runs asks that
// one to show itself and ends, so no bell rings twice and no settings file
// is written over by the other's.
#pragma once

#include <functional>
#include <string>

class QObject;

namespace qthost {

struct FolderClaim {
    bool first = true;  // false: another program runs here and was asked to show itself
    int listenFd = -1;  // where later starts ask, for the first one
};

// Claims the current directory, judged by its device and inode however its
// path is spelled. Needs no display: call it before the application. A lock
// left by a program that crashed goes with it, so it never stops a start.
// Without a runtime directory to keep the lock in, every start is a first.
FolderClaim ClaimCurrentFolder();

// Calls `show` with the desktop's activation token (maybe empty) whenever a
// later start in this folder asks. The watch belongs to `parent`.
void AnswerLaterStarts(const FolderClaim& claim, QObject* parent,
                       std::function<void(const std::string& token)> show);

}  // namespace qthost
