/*
 * Loads and saves through one field list, so both keep the same order; the visitor passed in
 * decides whether fields are read or written.
 */
#include "config/BestPlayerManager.h"

template <class Self, class Visitor>
void TBestPlayerManager::ForEachField(Self& self, Visitor&& visit) {
  visit(self.HeaderValue);
  visit(self.HeaderPadding);
  visit(self.ListA);
  visit(self.ListB);
}

void TBestPlayerManager::LoadFromStream(TReadStream& stream) {
  ForEachField(*this, TFieldReader{stream});
}

void TBestPlayerManager::SaveToStream(TWriteStream& stream) const {
  ForEachField(*this, TFieldWriter{stream});
}
