/*
 * Keeps the process's destination factory in one file-local pointer behind a getter and setter; it
 * starts null.
 */
#include "mssql/process_factories.h"

namespace trivanta {
namespace {

TDBObjectFactory* dest_factory = nullptr;

}  // namespace

TDBObjectFactory* GetDestDBObjectFactory() {
    return dest_factory;
}
void SetDestDBObjectFactory(TDBObjectFactory* factory) {
    dest_factory = factory;
}

}  // namespace trivanta
