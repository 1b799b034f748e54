// The Wavefront OBJ importer: each run of vertex lines and the faces after
// it as one part with one material group.
//
// Lines are read whole, however long. "v" lines give positions, "vt" lines
// texture coordinates (a vertex takes the coordinate at its own position in
// the part, as the engine draws one coordinate per vertex), "f" lines faces;
// everything else is skipped. A line starting with 'v' after a face starts a
// new part. Face indices count every vertex line of the file from 1 (or back
// from the last one when negative): they are rebased by the number of vertex
// lines before the part. Faces may be written "a", "a/t", "a/t/n" or "a//n";
// polygons are cut into a fan of triangles. A face whose corners cannot be
// read is dropped whole, and so is a triangle naming a vertex outside its
// part, so that nothing is ever drawn from a misread index.
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/ImportedMesh.h"
#include "engine/Model.h"

namespace {

struct ObjGroup {
  std::vector<float> vertices;
  std::vector<float> texCoords;
  std::vector<int64_t> triangles;  // part-local vertex indices, three each
};

struct ObjParser {
  FILE* file;
  std::vector<ObjGroup> groups;
  ObjGroup current;
  bool faceSeen;
  int64_t verticesBefore;  // vertex lines of the file before the current group

  void CloseGroup() {
    verticesBefore += (int64_t)(current.vertices.size() / 3);
    groups.push_back(std::move(current));
    current = ObjGroup();
    faceSeen = false;
  }

  // Up to count numbers from text; the rest of out stays zero. Stops at the
  // first thing that is not a number.
  static void ReadNumbers(const char* text, float* out, int count) {
    for (int i = 0; i < count; ++i) {
      char* end = nullptr;
      float v = strtof(text, &end);
      if (end == text) return;
      out[i] = v;
      text = end;
    }
  }

  void ReadVertexLine(const char* rest) {
    if (rest[0] == 't' && (rest[1] == '\0' || isspace((unsigned char)rest[1]))) {
      float uv[2] = {0, 0};
      ReadNumbers(rest + 1, uv, 2);
      current.texCoords.insert(current.texCoords.end(), uv, uv + 2);
    } else if (rest[0] == '\0' || isspace((unsigned char)rest[0])) {
      // A position is kept even when short of numbers, so that the lines
      // after it keep their indices.
      float xyz[3] = {0, 0, 0};
      ReadNumbers(rest, xyz, 3);
      current.vertices.insert(current.vertices.end(), xyz, xyz + 3);
    }
  }

  // One corner "a", "a/t", "a/t/n" or "a//n" as a part-local vertex index;
  // false when it is not one of these.
  bool ReadCorner(const char** text, int64_t* local) {
    const char* p = *text;
    char* end = nullptr;
    errno = 0;
    long long a = strtoll(p, &end, 10);
    if (end == p || errno != 0 || a == 0) return false;
    p = end;
    for (int slash = 0; slash < 2 && *p == '/'; ++slash) {
      ++p;
      if (*p == '/' || isspace((unsigned char)*p) || *p == '\0') continue;
      strtoll(p, &end, 10);
      if (end == p) return false;
      p = end;
    }
    if (*p != '\0' && !isspace((unsigned char)*p)) return false;
    *text = p;
    const int64_t inGroup = (int64_t)(current.vertices.size() / 3);
    *local = a > 0 ? (int64_t)a - 1 - verticesBefore : inGroup + (int64_t)a;
    return true;
  }

  void ReadFaceLine(const char* rest) {
    std::vector<int64_t> corners;
    const char* p = rest;
    while (true) {
      while (isspace((unsigned char)*p)) ++p;
      if (*p == '\0') break;
      int64_t corner;
      if (!ReadCorner(&p, &corner)) return;
      corners.push_back(corner);
    }
    if (corners.size() < 3) return;
    for (size_t k = 1; k + 1 < corners.size(); ++k) {
      current.triangles.push_back(corners[0]);
      current.triangles.push_back(corners[k]);
      current.triangles.push_back(corners[k + 1]);
    }
    faceSeen = true;
  }

  void Parse() {
    char* line = nullptr;
    size_t capacity = 0;
    ssize_t length;
    while ((length = getline(&line, &capacity, file)) >= 0) {
      while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r')) line[--length] = '\0';
      const char* p = line;
      while (*p == ' ' || *p == '\t') ++p;
      if (p[0] == 'f' && (p[1] == '\0' || isspace((unsigned char)p[1]))) {
        ReadFaceLine(p + 1);
      } else if (p[0] == 'v') {
        if (faceSeen) CloseGroup();
        ReadVertexLine(p + 1);
      }
    }
    free(line);
    CloseGroup();
  }
};

bool BuildPart(ModelPart* part, const ObjGroup& group) {
  const int vertexCount = (int)(group.vertices.size() / 3);
  if (group.vertices.size() / 3 > (size_t)kMaxPartVertices) return false;
  if (!FillImportedPart(part, group.vertices.data(), vertexCount, group.texCoords.data(),
                        (int)(group.texCoords.size() / 2), "", 0, 1)) {
    return false;
  }
  MaterialGroup& g = part->groups[0];
  const size_t triangles = group.triangles.size() / 3;
  if (triangles > (size_t)INT32_MAX / 3) return false;
  if (!FillImportedGroup(&g, group.triangles.data(), (int)triangles, vertexCount)) return false;
  for (int i = 0; i < 4; ++i) g.ambient[i] = 1;
  g.diffuse[3] = 1;
  g.specular[3] = 1;
  return true;
}

}  // namespace

bool Model::ReadObj(FILE* file) {
  FreeParts();
  if (!file) return false;
  ObjParser parser{file, {}, {}, false, 0};
  parser.Parse();
  parts = (ModelPart*)calloc(parser.groups.size(), sizeof(ModelPart));
  if (!parts) return false;
  partCount = (int32_t)parser.groups.size();
  for (size_t p = 0; p < parser.groups.size(); ++p) {
    // A part too large for 16-bit indices cannot be drawn: the file is
    // refused rather than cut.
    if (!BuildPart(&parts[p], parser.groups[p])) {
      FreeParts();
      return false;
    }
  }
  return true;
}

bool Model::LoadObj(const char* path) {
  FILE* file = path ? fopen(path, "r") : nullptr;
  if (!file) return false;
  bool ok = ReadObj(file);
  fclose(file);
  return ok;
}
