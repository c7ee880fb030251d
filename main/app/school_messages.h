#pragma once
// What the school has to say, shown by the window that changed it, and the
// questions asked before it deletes.

namespace tessary {

class Notifier;
class School;

// Shows, oldest first, every message the school has waiting.
void show_school_messages(School& school, Notifier& notifier);

// The question of `key` ("Msg56", "Msg59", "Msg52") with the caption of
// "Warning"; true on Yes.
bool confirm_deletion(Notifier& notifier, const char* key);

} // namespace tessary
