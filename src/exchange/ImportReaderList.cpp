// The one list of the import readers: every reader file registers its
// formats through its own Register...ImportReader(s) routine, and this file
// alone names them all, so that the engine's decoding does not depend on any
// format family's reader. A new reader adds its call here.
#include "exchange/AbemBisonReader.h"
#include "exchange/AsciiImportReaders.h"
#include "exchange/BgrReader.h"
#include "exchange/BitmapImportReader.h"
#include "exchange/CspNwfReader.h"
#include "exchange/Geoscan32Reader.h"
#include "exchange/IdsReader.h"
#include "exchange/ImportConversion.h"
#include "exchange/ImportTraceDecoding.h"
#include "exchange/InfrasenseUwbNicoletReader.h"
#include "exchange/JsfReader.h"
#include "exchange/KgsReader.h"
#include "exchange/MalaReader.h"
#include "exchange/OsuDecodSaraReader.h"
#include "exchange/Ps3Reader.h"
#include "exchange/RadsysGsfViyReader.h"
#include "exchange/Seg2Reader.h"
#include "exchange/SesReader.h"
#include "exchange/SpecialImportReaders.h"
#include "exchange/UtsiTrs2000Reader.h"
#include "exchange/YokogawaReader.h"

void RegisterBuiltInImportReaders() {
  if (ImportReaderTable.BuiltInsRegistered) return;
  ImportReaderTable.BuiltInsRegistered = true;
  RegisterEngineImportReaders();
  RegisterAsciiImportReaders();
  RegisterSpecialImportReaders();
  RegisterMalaImportReaders();
  RegisterUtsiTrs2000ImportReaders();
  RegisterIdsImportReader();
  RegisterRadsysGsfViyImportReaders();
  RegisterGeoscan32ImportReader();
  RegisterBgrImportReaders();
  RegisterSeg2ImportReader();
  RegisterYokogawaImportReader();
  RegisterOsuDecodSaraImportReaders();
  RegisterInfrasenseUwbNicoletImportReaders();
  RegisterJsfImportReader();
  RegisterKgsImportReader();
  RegisterPs3ImportReader();
  RegisterBitmapImportReader();
  RegisterSesImportReader();
  RegisterAbemBisonImportReaders();
  RegisterCspNwfImportReaders();
}
