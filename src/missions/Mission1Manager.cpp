#include "missions/Mission1Manager.h"

#include "combat/EnemyManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"

namespace kz {

int Mission1Manager::carpanGT_adet = 0;

namespace {

void setActive(GameObject* go, bool active) {
    if (go) go->setActive(active);
}

}  // namespace

void Mission1Manager::onCreate() {
    // Each play is rated on its own hits: a count left over from an earlier play in the same run
    // would empty stars (or, past eight, stop emptying them) for hits that never happened here.
    carpanGT_adet = 0;
}

void Mission1Manager::beforeFirstFrame() {
    gemi_canvas = Ref(world().find("GemiCanvas"));
    setActive(Gizlenecekler.get(), false);
    setActive(gemi_canvas.get(), false);
    startRoutine(AcıklamaGizle());
    Time::setTargetFrameRate(60);
}

Routine Mission1Manager::AcıklamaGizle() {
    co_await waitSeconds(kBriefingSeconds);
    EndBriefing();
}

void Mission1Manager::EndBriefing() {
    if (briefingOver_) return;
    briefingOver_ = true;
    setActive(bolum_aciklama.get(), false);
    setActive(Gizlenecekler.get(), true);
    setActive(gemi_canvas.get(), true);
    setActive(sure.get(), true);
    EnemyManager::spawn = true;
    if (EnemyManager* spawner = EM.get()) spawner->StartSpawn();
}

void Mission1Manager::reflect(TypeBuilder<Mission1Manager>& t) {
    t.field("bolum_aciklama", &Mission1Manager::bolum_aciklama)
        .state("gemi_canvas", &Mission1Manager::gemi_canvas)
        .field("sure", &Mission1Manager::sure)
        .field("Gizlenecekler", &Mission1Manager::Gizlenecekler)
        .classWide("carpanGT_adet", &Mission1Manager::carpanGT_adet)
        .field("EM", &Mission1Manager::EM)
        .state("briefingOver", &Mission1Manager::briefingOver_)
        .op("EndBriefing", &Mission1Manager::EndBriefing);
}

KZ_REGISTER_COMPONENT(Mission1Manager);

}  // namespace kz
