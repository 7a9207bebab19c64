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
    // with the program, so one that crashed never stops a start. With
    // `showFirst` false the program that holds it is left as it is.
    explicit FolderClaim(bool showFirst);
    ~FolderClaim();
    FolderClaim(const FolderClaim&) = delete;
    FolderClaim& operator=(const FolderClaim&) = delete;

    // False when another program holds the folder; it has been asked to show
    // itself, if so claimed. A program that has closed its window, or whose window is gone,
    // holds it no more, though its process may linger.
    bool First() const { return first_; }
    // Where later starts send their request: the first program's window.
    void AnswerAt(HWND window);
    // As the program's window goes, its settings saved: later starts run their own.
    void LetGo();

  private:
    HANDLE mapping_ = nullptr;
    void* shared_ = nullptr;
    HWND answering_ = nullptr;
    bool first_ = true;
};

// The message a later start posts to the window given to AnswerAt.
inline constexpr UINT kShowYourself = WM_APP + 1;

}  // namespace win32host
