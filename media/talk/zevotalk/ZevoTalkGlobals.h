#pragma once
// The process-wide talk object and talk manager handed out by the exports.
class CZTalk;
class CZTalkManage;

// Clears the process-wide pointer when it points to the object going away.
void ForgetGlobalTalk(CZTalk* talk);
void ForgetGlobalTalkManage(CZTalkManage* manage);
