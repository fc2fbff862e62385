// TEMPORARY placeholder, replaced by the salt balance in a following commit.
#include "engine/Engine.h"

namespace korvelin {

void SaltBalance(TEngine&, TDataMod&) {}
void RootZoneSalt(TEngine&, TDataMod&) {}
void TransitionSaltSingle(TEngine&, TDataMod&) {}
void TransitionSaltSplit(TEngine&, TDataMod&) {}
void AquiferSalt(TEngine&, TDataMod&) {}

}  // namespace korvelin
