/*
 * Starts the program. InitInstance records the screen size, builds the frame's options and creates
 * the frame. Run then drives the message loop and destroys the frame once the loop ends.
 * HandOverToRunningInstance finds an earlier frame by its class and title, so a second start can
 * defer to it.
 */
#include "app/CBytroveApp.h"

#include <algorithm>

#include "app/CBytrove.h"
#include "app/FrameIds.h"
#include "platform/fs/DeviceFs.h"
#include "platform/win/Message.h"
#include "platform/win/Messages.h"
#include "platform/win/Module.h"
#include "platform/win/Screen.h"
#include "platform/win/Window.h"

namespace {
constexpr char16_t kInstallDir[] = u"\\Program Files\\Bytrove\\";
}  // namespace

std::u16string ProgramDirectoryOf(const std::u16string& modulePath) {
  std::size_t cut = modulePath.rfind(u'\\');
  // A path with no backslash falls back to the install directory.
  if (cut == std::u16string::npos) return kInstallDir;
  // For "\A\b.exe", rfind gives 2, so the result is "\A\".
  return modulePath.substr(0, cut + 1);
}

CBytroveApp::CBytroveApp() = default;
CBytroveApp::~CBytroveApp() = default;

bool CBytroveApp::HandOverToRunningInstance() {
  plat::Hwnd running = plat::FindWindow(kBytroveWindowClass, kBytroveWindowTitle);
  if (!running) return false;
  plat::SendMessage(running, plat::WM_COMMAND, frame::kCmdShowSheet, 0);
  plat::SetForegroundWindow(running);
  return true;
}

bool CBytroveApp::InitInstance(const std::u16string& commandLine) {
  // On 240x320 the larger side is 320, which is not above 320, so the flag is false.
  largeScreen_ = std::max(plat::GetSystemMetrics(plat::SM_CXSCREEN), plat::GetSystemMetrics(plat::SM_CYSCREEN)) > 320;
  CBytrove::Options options;
  options.commandLine = commandLine;
  options.exePath = plat::GetModuleFileName(plat::GetModuleHandle());
  options.programDir = ProgramDirectoryOf(options.exePath);
  // The parent directory is created ahead of the program directory.
  plat::CreateDirectory(u"\\Program Files");
  plat::CreateDirectory(options.programDir);
  frame_ = std::make_unique<CBytrove>(std::move(options));
  if (!frame_->CreateFrame()) {
    frame_.reset();
    return false;
  }
  return true;
}

int CBytroveApp::Run() {
  int code = plat::RunMessageLoop();
  // The frame is destroyed only after the loop has returned, and before the exit code is passed
  // back.
  frame_.reset();
  return code;
}
