# Writes every GLSL file of DIR into OUT as a table of texts, so the
# program carries its shader sources.
file(GLOB files ${DIR}/*.glsl)
list(SORT files)
set(body "// Made by embed.cmake from src/render/shaders; do not edit.\n#include \"render/shader_texts.h\"\n#include <cstring>\n\nnamespace y3d {\nnamespace {\nstruct SHADER_TEXT {\n  const char* name;\n  const char* text;\n};\nconst SHADER_TEXT texts[] = {\n")
foreach(f IN LISTS files)
  get_filename_component(name ${f} NAME_WE)
  file(READ ${f} text)
  string(APPEND body "    {\"${name}\", R\"y3dglsl(${text})y3dglsl\"},\n")
endforeach()
string(APPEND body "};\n}  // namespace\n\nconst char* shader_text(const char* name) {\n  for (const SHADER_TEXT& t : texts)\n    if (std::strcmp(t.name, name) == 0) return t.text;\n  return nullptr;\n}\n\n}  // namespace y3d\n")
file(WRITE ${OUT}.new "${body}")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
