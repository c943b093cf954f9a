// The application object: keeps the program to one instance, creates the
// frame and runs the message loop until the frame is gone.
#pragma once

#include <memory>
#include <string>

#include "platform/win/Types.h"

class CBytrove;

class CBytroveApp {
 public:
  CBytroveApp();
  ~CBytroveApp();
  CBytroveApp(const CBytroveApp&) = delete;
  CBytroveApp& operator=(const CBytroveApp&) = delete;

  // When another instance runs: asks it to show its main sheet, brings it
  // to the front and returns true (this one then ends without building
  // anything).
  static bool HandOverToRunningInstance();
  // Sets the large-screen flag and creates the frame. False when the frame
  // cannot be created.
  bool InitInstance(const std::u16string& commandLine);
  // Runs the message loop; the frame's end ends it. The exit code.
  int Run();
  CBytrove* Frame() { return frame_.get(); }

  // The larger side of the screen exceeds 320 pixels; layouts read it.
  static bool IsLargeScreen() { return largeScreen_; }

 private:
  static inline bool largeScreen_ = false;
  std::unique_ptr<CBytrove> frame_;
};

// The program directory: the program file's device path up to and with its
// last backslash; the install location when the program does not run from
// the device (a host path has none).
std::u16string ProgramDirectoryOf(const std::u16string& modulePath);
