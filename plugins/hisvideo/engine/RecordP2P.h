#pragma once
// The plug-in's one P2P manager: made by the first session whose record is
// reached through the P2P service, released when the registry shuts down.
class IZP2PManage;

// The manager; with `create` it is made when there is none yet (null while
// ZevoP2PManageEx is not installed). No reference is added for the caller.
IZP2PManage* RecordP2PManager(bool create);
// Takes `manager` (a reference the caller hands over) as the plug-in's manager;
// for tests that stand in for the P2P service.
void SetRecordP2PManager(IZP2PManage* manager);
void ReleaseRecordP2PManager();
