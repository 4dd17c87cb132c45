#pragma once

namespace trivanta {

class TDBObjectFactory;

// The destination database of this process, published by the application
// object for the options and writers that need its connection and
// dictionary. Null when the process has none (tests, offline runs).
TDBObjectFactory* GetDestDBObjectFactory();
void SetDestDBObjectFactory(TDBObjectFactory* factory);

}  // namespace trivanta
