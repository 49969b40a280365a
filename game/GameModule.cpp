// The game's components register themselves; this file keeps the game library non-empty.
