// One program per folder: a second start where one already runs asks that
// one to show itself and ends, so no bell rings twice and no settings file
// is written over by the other's.
#pragma once

#include "hosts/win32/win32.h"

namespace win32host {

class FolderClaim {
  public:
    // Claims the current directory, judged by its volume and file index
    // however its path is spelled. The claim is a kernel object that goes
    // with the program, so one that crashed never stops a start.
    FolderClaim();
    ~FolderClaim();
    FolderClaim(const FolderClaim&) = delete;
    FolderClaim& operator=(const FolderClaim&) = delete;

    // False when another program holds the folder; it has been asked to show itself.
    bool First() const { return first_; }
    // Where later starts send their request: the first program's window.
    void AnswerAt(HWND window);

  private:
    HANDLE mapping_ = nullptr;
    void* shared_ = nullptr;
    bool first_ = true;
};

// The message a later start posts to the window given to AnswerAt.
inline constexpr UINT kShowYourself = WM_APP + 1;

}  // namespace win32host
