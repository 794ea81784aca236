// The application object: builds and shows the main window.
#pragma once

#include <wx/app.h>

class MireloApp : public wxApp {
public:
    bool OnInit() override;
    /// Stops the adapter's background reader before the program's statics go.
    int OnExit() override;
};
