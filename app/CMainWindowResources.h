// The resources of the main sheet's pages: the status pictures, the welcome
// picture, the connection list's icon and the pages' menu (mainwnd ids).
#pragma once

// Makes them known to the resource look-up; the sheet and its pages call it
// before loading any. Calling it again does nothing.
void RegisterMainWindowResources();
