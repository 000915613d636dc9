#pragma once

// The program's icon; the window class shows it.
#define IDI_APP_ICON 101
