// Which event loop the program runs on, and how its windows reach the X server.
#pragma once

#include <QStringList>

// True when a GTK platform theme plugin lies in one of the plugin folders. Such a theme runs
// its own dialogs on the GLib main loop, so the program must keep GLib's event dispatcher.
bool GtkThemeInstalled(const QStringList &pluginFolders);

// Chooses Qt's own event dispatcher over GLib's unless the user chose (QT_NO_GLIB set either
// way) or a GTK theme could need GLib. Qt's own wakes the loop once per turn where GLib's
// writes to its wake-up descriptor for every event posted: at the meter's 53 frames a second
// that is seven system calls a frame fewer. Call before the application object exists.
void ChooseEventDispatcher();

// Sends the windows' pixels to the X server over the connection rather than through shared
// memory, unless the user chose (QT_XCB_NO_MITSHM set, or VANTREL_KEEP_MITSHM=1 to keep shared
// memory). With shared memory Qt waits for a reply from the server before it paints again where
// it sent pixels the frame before: at 53 frames a second, a round trip a frame for each window,
// each waking two threads. A new reading's pixels are a few small rectangles. Call before the
// application object exists.
void ChooseScreenTransport();
