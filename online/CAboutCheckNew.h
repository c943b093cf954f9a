// The update page of the About sheet: shows the last update reply kept in
// "WhatNew.xml" beside the program, asks the update server for a new one,
// and downloads the new version's file into a folder the user picks.
//
// Transfers complete on the worker thread, which settles the files there
// and then posts the outcome to the page; the page's controls change on the
// user-interface thread only.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "online/CNotesBox.h"
#include "online/CVelDownLoad.h"
#include "platform/controls/PropertyPage.h"

class CAboutCheckNew : public plat::PropertyPage, public CVelDownLoad {
 public:
  enum ControlId : int { kIdVersion = 8262, kIdNotes = 8263, kIdCheck = 8264, kIdDownload = 8261 };
  enum RequestKind : std::int32_t { kNone = 0, kCheck = 1, kNewVersion = 2 };
  // Posted by the worker: wParam the request kind, lParam the outcome.
  static constexpr std::uint32_t kMsgTransferDone = 0x8000 + 0x72;

  // The folder chooser: true with a folder when the user picked one.
  using FolderChooser = std::function<bool(plat::Hwnd owner, std::u16string& folder)>;
  // For every update page from now on (tests); the default is the folder
  // chooser "选择文件位置". An empty function leaves the download button
  // doing nothing but restoring itself.
  static void SetFolderChooser(FolderChooser chooser);

  CAboutCheckNew();
  ~CAboutCheckNew() override;

  // The stored reply shown again: version label, notes, download button.
  void ShowNotes();
  // What the two buttons do.
  void StartCheck();
  void StartNewVersionDownload();

  std::u16string GetNotesPath();
  std::u16string GetDownloadAddress();
  std::int32_t GetRequestKind() const { return requestKind_.load(); }

  void OnDownloadComplete() override;
  plat::LResult HandleMessage(std::uint32_t message, plat::WParam wParam, plat::LParam lParam) override;

 protected:
  bool OnInitDialog() override;
  bool OnCommand(int id, int code, plat::Hwnd control) override;
  void OnSize(int cx, int cy) override;

 private:
  enum Outcome : std::int32_t { kFailed = 0, kSucceeded = 1, kIgnored = 2 };
  void Finish(std::int32_t kind, std::int32_t outcome);
  void Relayout();

  std::u16string notesPath_;
  std::u16string downloadUrl_;
  std::atomic<std::int32_t> requestKind_{kNone};
  CNotesBox notes_;
};
