#include "Auralith/Auralith/AuralithEnvironmentManager.h"

#include <new>

#include "Auralith/Auralith/AuralithAUHALFromInputWrapper.h"
#include "Auralith/Auralith/AuralithStatus.h"

AuralithEnvironmentManager* AuralithEnvironmentManager::init() {
  AuralithEnvironmentManager* m = new (std::nothrow) AuralithEnvironmentManager();
  if (!m) return nullptr;
  m->_buf.mNumberBuffers = 1;
  m->_auIn = AuralithAUHALFromInputWrapper::init();
  if (!m->_auIn) return m;
  int status = m->_auIn->start();
  if (status != 0) {
    PrintAuralithError(status, __LINE__, "-[AuralithEnvironmentManager init]", __FILE__);
    delete m;
    return nullptr;
  }
  return m;
}

AuralithEnvironmentManager::~AuralithEnvironmentManager() {
  if (!_auIn) return;
  _auIn->stop();
  delete _auIn;
  _auIn = nullptr;
}
