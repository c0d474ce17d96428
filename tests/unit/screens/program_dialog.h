// What the screens' fixtures share about the program's dialogs on a temporary device: the
// state start-up gives the program, a dialog template of the embedded resources run modal,
// keys as the device's keys arrive, the texts and places of windows, and the count of live GDI
// objects a case must leave as it found it.
#pragma once

#include <string>
#include <vector>

#include "windows.h"

namespace screens_test {

// As the program's start-up does: the control classes `controlClasses`, screen metrics from
// the device's screen, a fresh AppContext with this module as the instance, no screen hooks,
// and the counter file placed in the program's folder.
void StartProgramState(DWORD controlClasses);

// The program's screen state back to none: no hooks, an empty AppContext, no screen metrics.
void EndProgramState();

// Runs dialog template `id` of the embedded resources modal under `owner` with `procedure`;
// -1, and a failure of the case, when there is no such template.
INT_PTR RunDialogTemplate(UINT id, HWND owner, DLGPROC procedure);

// A key as the device's keys arrive: down, the Escape character Back makes, up. False when
// no window could take the key down.
bool PressKey(UINT key);

// Removes every message left in this thread's queue.
void DrainMessages();

std::u16string TextOf(HWND window);
// The texts of `window`'s children, in order.
std::vector<std::u16string> ChildTexts(HWND window);

// "(x, y, w x h)".
std::string Describe(int x, int y, int width, int height);
// "(x, y, w x h)" of a control in its parent's client area.
std::string PlaceOf(HWND control);

// The GDI objects alive at Start; ExpectNoneLeft fails the case when the count differs.
class GdiObjectCount {
  public:
    void Start();
    void ExpectNoneLeft() const;

  private:
    int atStart_ = 0;
};

}  // namespace screens_test
