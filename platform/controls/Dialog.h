// The dialog framework: a window holding controls, run modal (DoModal: a
// nested loop until EndDialog, returning its result) or created modeless as
// a child (pages). A dialog fills the work area above the menu bar, as the
// phone's full-screen dialogs do.
//
// What the base does:
//   - creates the template's controls (SetTemplate), then sends
//     WM_INITDIALOG; OnInitDialog returning true puts the focus on the first
//     control that takes it; a modal dialog shown with none of its controls
//     focused takes the focus itself;
//   - WM_COMMAND IDOK / IDCANCEL with code 0 (soft key, menu, button) call
//     OnOK / OnCancel, which end a modal dialog with that id;
//   - Tab and Down move the focus to the next control that takes it, Up to
//     the previous one (WM_NEXTDLGCTL does the same); F1 / F2 press the
//     menu bar's soft keys; Return is IDOK, Escape IDCANCEL;
//   - CreateSoftKeys gives it the menu bar of two soft keys.
// Tests drive a modal dialog through SetDialogHookForTest.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/controls/DialogTemplate.h"
#include "platform/controls/Notifications.h"
#include "platform/win/MenuBar.h"
#include "platform/win/MessageBox.h"
#include "platform/win/WindowObject.h"

namespace plat {

class Control;

class Dialog : public WindowObject {
 public:
  Dialog();
  ~Dialog() override;

  void SetTitle(std::u16string_view title);  // the window text
  const std::u16string& GetTitle() const { return title_; }
  // The controls to create; the table must outlive the creation.
  void SetTemplate(std::span<const DialogItem> items) { template_ = items; }

  // Runs the dialog modal over owner (disabled meanwhile). Returns the
  // EndDialog result; -1 when it cannot be created, or when WM_QUIT ended
  // the loop (WM_QUIT is left for the outer loop).
  int DoModal(Hwnd owner = 0);
  // Ends a modal dialog with a result; the loop returns once this handler
  // is done. Modeless: hides the window. False when not running.
  bool EndDialog(int result);
  bool IsModal() const { return modal_; }
  bool IsEnded() const { return ended_; }

  // Modeless creation as a child at rect of parent (property pages).
  bool CreateModeless(Hwnd parent, const Rect& rect);

  // The menu bar along the bottom; its commands come to this dialog.
  Hwnd CreateSoftKeys(const SoftKey& left, const SoftKey& right);
  Hwnd GetMenuBar() const { return menuBar_; }

  // A control of this dialog by id, created from the template or by hand.
  Control* GetControl(int id) const;
  template <class T>
  T* GetItem(int id) const {
    return dynamic_cast<T*>(GetControl(id));
  }
  Hwnd GetDlgItem(int id) const;
  // The controls that take the focus, in tab order (creation order).
  std::vector<Hwnd> FocusOrder() const;
  // Moves the focus as Tab (forward) or Up (backward) would, wrapping.
  // Returns the control that took it, 0 for none.
  Hwnd NextFocus(bool forward);
  // Called with the dialog and the control after the keys moved the focus
  // (a dialog that scrolls shows the control); one for all dialogs.
  static void SetFocusMovedHook(void (*hook)(Hwnd dialog, Hwnd focus));

  LResult HandleMessage(std::uint32_t message, WParam wParam, LParam lParam) override;

 protected:
  // Return true to let the base put the focus on the first control.
  virtual bool OnInitDialog() { return true; }
  virtual void OnOK() { EndDialog(IDOK); }
  virtual void OnCancel() { EndDialog(IDCANCEL); }
  // WM_NOTIFY from a control; the result is the message's answer.
  virtual LResult OnNotify(int /*id*/, NmHdr& /*hdr*/) { return 0; }
  // WM_HSCROLL from a track bar.
  virtual void OnHScroll(int /*code*/, int /*pos*/, Hwnd /*control*/) {}
  bool OnCommand(int id, int code, Hwnd control) override;
  bool OnKeyDown(std::uint32_t vk) override;
  bool OnClose() override;
  void OnPaint(Painter& p, const Rect& invalid) override;
  bool OnEraseBackground(Painter& p) override;

  // The area a modal dialog takes: the work area less the menu bar.
  static Rect DialogArea();
  // Creates the window and its controls and sends WM_INITDIALOG.
  bool CreateDialogWindow(Hwnd parent, const Rect& rect, std::uint32_t style);
  // Puts the focus on the first control when OnInitDialog asked for it.
  void SetInitialFocus();

 private:
  std::u16string title_;
  std::span<const DialogItem> template_;
  std::vector<std::unique_ptr<Control>> owned_;
  Hwnd menuBar_ = 0;
  bool modal_ = false;
  bool ended_ = false;
  bool initFocus_ = true;
  int result_ = -1;
};

// Called with each modal dialog (property sheets too) once it is shown and
// its loop runs; the hook drives it and usually ends it. An empty function
// removes the hook.
using DialogHook = std::function<void(Dialog&)>;
void SetDialogHookForTest(DialogHook hook);

}  // namespace plat
