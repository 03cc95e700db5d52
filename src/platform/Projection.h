// Projections through the PROJ library. A projection is set up either from a
// definition of PROJ's own syntax ("+init=zone.txt:utm32n", the entry of an
// init file in a folder of our choosing) or between two coordinate systems
// ("EPSG:4326" to "EPSG:2056"), and then converts point after point. Every
// failure keeps PROJ's own text, so the caller can tell the user why.
#pragma once
#include <memory>
#include <string>

namespace platform {

class TProjection {
public:
  TProjection();
  ~TProjection();
  TProjection(const TProjection&) = delete;
  TProjection& operator=(const TProjection&) = delete;

  // A projection of PROJ's syntax; searchFolder ("" none) is searched for
  // init files before PROJ's own data folder. False with ErrorText set.
  bool Open(const std::string& definition, const std::string& searchFolder);
  // Between two coordinate systems, in the order longitude/easting first
  // whatever the systems' own axis order. False with ErrorText set.
  bool OpenBetween(const std::string& source, const std::string& target);
  bool IsOpen() const;
  void Close();

  // Geographic degrees to grid metres (a projection of Open), or source to
  // target (OpenBetween). False, outputs untouched, when PROJ reports that
  // the point cannot be converted or the result is not finite.
  bool Forward(double lonOrX, double latOrY, double& x, double& y);
  // Grid metres to geographic degrees, or target to source.
  bool Inverse(double x, double y, double& lonOrX, double& latOrY);

  const std::string& ErrorText() const { return error_; }

  // PROJ keeps the init files it has read; after one is rewritten (and with
  // no projection open) this makes it read the new content.
  static void ForgetInitFiles();

private:
  bool Transform(bool forward, double a, double b, double& outA, double& outB);
  void TakeError(const std::string& fallback);

  struct TState;
  std::unique_ptr<TState> state_;
  std::string error_;
};

} // namespace platform
