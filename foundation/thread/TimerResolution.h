#pragma once

// Asks for the finest period the multimedia timer offers, ending one begun
// earlier first. The host calls it once at start-up.
void SetTimerResolution();

// Ends the period SetTimerResolution began, if it began one. The host calls
// it at shutdown.
void RestoreTimerResolution();
