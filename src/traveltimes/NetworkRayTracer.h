// The network ray tracer: first-arrival travel times as shortest paths on
// the nodes of a velocity raster, 2D or 3D. Every node links to the nodes
// reached by the coprime offsets of up to `star` nodes in each direction; a
// link costs its length times the mean slowness along it (the slowness of
// the nearest nodes at every node step of the link, trapezoidal). Nodes of
// velocity 0 (air) carry no path. Times are 1000 x length / velocity, so
// m/s give ms and the network rasters' m/us of electromagnetic models ns.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct TNetworkGrid {
  std::int32_t Nz = 0, Nx = 0, Ny = 1;  // node counts (Ny 1 in 2D)
  double Z0 = 0, X0 = 0, Y0 = 0;        // the first node
  double D = 1;                          // node spacing
  std::vector<float> Slowness;           // 1000 / velocity, 0 for no velocity; (y * Nx + x) * Nz + z
  std::int64_t Nodes() const { return static_cast<std::int64_t>(Nz) * Nx * Ny; }
  std::int64_t Node(std::int32_t z, std::int32_t x, std::int32_t y) const {
    return (static_cast<std::int64_t>(y) * Nx + x) * Nz + z;
  }
};

struct TStarOffset {
  std::int32_t Dz, Dx, Dy;
  double Length;              // in nodes
  std::vector<std::int32_t> SteppedZ, SteppedX, SteppedY; // nearest nodes at steps 0..m
};

// The coprime offsets of the star (2D: Dy 0).
std::vector<TStarOffset> StarOffsets(std::int32_t star, bool threeD);

// The connection time of a link from node (z, x, y) along offset o; a
// negative value when it leaves the grid or crosses a node without velocity.
double LinkTime(const TNetworkGrid& grid, const TStarOffset& o, std::int32_t z, std::int32_t x, std::int32_t y);

// Shortest-path times from source to every node (infinity where nothing
// reaches); pred the node each came from (-1 for the source and the unreached).
void NetworkTraveltimes(const TNetworkGrid& grid, std::int32_t star, std::int64_t source, std::vector<double>& times,
                        std::vector<std::int64_t>& pred);

// One pass computing every connection time of the grid (their sum), the
// work the tracer can not do with less.
double SumOfConnectionTimes(const TNetworkGrid& grid, std::int32_t star);

// Reads NET.DAT and the files it names (source, receivers, velocity raster),
// writes the travel times (.NTT: z, x, y, t per node) and the rays (.NRA:
// one block per receiver from the receiver back to the source). failed with
// the system's message on a file that cannot be read or written.
void RunNetworkRayTracer(const std::string& controlFile, bool& failed);
