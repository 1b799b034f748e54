/*
 * Creates the input wrapper, starts it and announces the finished manager with a notification.
 * Both ways in meet in initWithInputWrapper, which owns the wrapper from its first line.
 */
#include "Auralith/Auralith/AuralithEnvironmentManager.h"

#include <new>

#include "Auralith/Auralith/AuralithAUHALFromInputWrapper.h"
#include "Auralith/Auralith/AuralithStatus.h"
#include "platform/Notifications.h"

const char* const AuralithEnvironmentManagerReadyNotification = "AuralithEnvironmentManagerReadyNotification";

AuralithEnvironmentManager* AuralithEnvironmentManager::init() {
  return initWithInputWrapper(AuralithAUHALFromInputWrapper::init());
}

AuralithEnvironmentManager* AuralithEnvironmentManager::initWithInputWrapper(AuralithAUHALFromInputWrapper* wrapper) {
  AuralithEnvironmentManager* m = new (std::nothrow) AuralithEnvironmentManager();
  if (!m) {
    delete wrapper;
    return nullptr;
  }
  m->_buf.mNumberBuffers = 1;
  m->_auIn = wrapper;
  // Without a wrapper there is nothing to start, and nothing that failed.
  int status = m->_auIn ? m->_auIn->start() : 0;
  if (status != 0) {
    PrintAuralithError(status, __LINE__, "-[AuralithEnvironmentManager init]", __FILE__);
    // The destructor also stops and deletes the wrapper, so nothing more is released here.
    delete m;
    return nullptr;
  }
  // Posted last, so observers receive a manager whose wrapper, if it has one, has already been
  // started.
  platform::PostNotification(AuralithEnvironmentManagerReadyNotification, m);
  return m;
}

AuralithEnvironmentManager::~AuralithEnvironmentManager() {
  if (!_auIn) return;
  _auIn->stop();
  delete _auIn;
  _auIn = nullptr;
}
