// The feedback page of the About sheet: the user's suggestion, posted as a
// form to the feedback server. The upload completes on the worker thread,
// which posts the outcome to the page; the controls change on the
// user-interface thread only.
#pragma once

#include <cstdint>

#include "online/CVelUpLoad.h"
#include "platform/controls/PropertyPage.h"
#include "ui/controls/CVelCeEdit.h"

class CAboutFeedback : public plat::PropertyPage, public CVelUpLoad {
 public:
  enum ControlId : int {
    kIdHeading = 8212,
    kIdSuggestion = 8292,
    kIdNameLabel = 8293,
    kIdName = 8294,
    kIdMailLabel = 8305,
    kIdMail = 8296,
    kIdStatus = 8295,
    kIdSubmit = 8291,
  };
  // Posted by the worker: wParam 1 when the form was sent.
  static constexpr std::uint32_t kMsgUploadDone = 0x8000 + 0x73;

  CAboutFeedback();
  ~CAboutFeedback() override;

  // What the submit button does; false when there was nothing to send.
  bool Submit();

  void OnUploadComplete() override;
  plat::LResult HandleMessage(std::uint32_t message, plat::WParam wParam, plat::LParam lParam) override;

 protected:
  bool OnInitDialog() override;
  bool OnCommand(int id, int code, plat::Hwnd control) override;
  void OnSize(int cx, int cy) override;

 private:
  void Finish(bool sent);
  void Relayout();
  CVelCeEdit suggestion_;
};
