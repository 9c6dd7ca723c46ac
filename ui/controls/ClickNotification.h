#pragma once
// How a button tells its parent of a click: WM_COMMAND with its control id in
// the low word, BN_CLICKED in the high word and its own handle in lParam, sent
// through the window layer once per click (mouse, keyboard or click()).
class QAbstractButton;

// Called once by a button class when it is made.
void SendClicksToParent(QAbstractButton* button);
