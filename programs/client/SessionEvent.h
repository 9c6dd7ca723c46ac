#pragma once
// Events the CMS session raises to its owner, on the command channel's thread.

class CZNetClient;

enum SessionEvent : int {
    SessionLinkLost = 10,       // the link is lost, or a repeated login kept failing
    SessionRelogged = 11,       // logged in again after a reconnection
    SessionDomainChanged = 12,  // NotifyModifyDomain
    SessionForcedOffline = 13,  // ForceUserOffline, or a repeated login answered 287
};

using SessionEventProc = int (*)(int code, CZNetClient* session, void* user);
