// How the program's windows get idle and update-UI events.
#pragma once

/// Idle and update-UI events only for windows that ask for them. Nothing in the windows handles either, and sending
/// them to every control after each 1 ms tick costs more than the tick itself.
void SendIdleEventsOnlyWhereAsked();
