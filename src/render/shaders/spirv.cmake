# Compiles the Vulkan modules from the same GLSL texts the OpenGL ES back
# end uses and writes them into OUT as word arrays the program carries.
# DIR: the shader folder; WORK: a folder for the assembled texts; GLSLANG:
# glslangValidator.
set(modules
    "sky_vertex|vert|sky_vertex"
    "sky_pixel|frag|shared sky_pixel"
    "world_vertex|vert|world_vertex"
    "world_pixel|frag|shared ground_data ground world_pixel"
    "figure_vertex|vert|figure_vertex"
    "picture_pixel|frag|shared picture_pixel"
    "flat_vertex|vert|flat_vertex"
    "flat_letter_vertex|vert|flat_letter_vertex"
    "flat_pixel|frag|shared flat_pixel"
    "finish_vertex|vert|finish_vertex"
    "finish_pixel|frag|shared finish_pixel"
    "cull_main|comp|cull")
file(MAKE_DIRECTORY ${WORK})
file(READ ${DIR}/vulkan_values.glsl values)
set(body "// Made by spirv.cmake from src/render/shaders; do not edit.\n#include \"render/vulkan/spirv_modules.h\"\n#include <cstring>\n\nnamespace y3d {\nnamespace {\n")
set(table "")
foreach(m IN LISTS modules)
  string(REPLACE "|" ";" parts "${m}")
  list(GET parts 0 name)
  list(GET parts 1 stage)
  list(GET parts 2 texts)
  string(REPLACE " " ";" texts "${texts}")
  if(stage STREQUAL "comp")
    set(text "")
  elseif(stage STREQUAL "frag")
    set(text "#version 450\n#define PIXEL_STAGE\n")
    if(name STREQUAL "finish_pixel")
      string(APPEND text "#define FINISH_STAGE\n")
    endif()
    string(APPEND text "${values}")
  else()
    set(text "#version 450\n${values}\n#define main stage_main\n")
  endif()
  foreach(t IN LISTS texts)
    file(READ ${DIR}/${t}.glsl part)
    string(APPEND text "${part}\n")
  endforeach()
  if(stage STREQUAL "vert")
    if(name STREQUAL "finish_vertex")
      # The post pass samples the world picture as Vulkan stored it, rows
      # from the top, so its corners are not turned.
      string(APPEND text "#undef main\nvoid main() {\n  stage_main();\n  gl_Position.z = 0.5 * (gl_Position.z + gl_Position.w);\n}\n")
    else()
      # Vulkan's clip space has y downward and depth 0..1.
      string(APPEND text "#undef main\nvoid main() {\n  stage_main();\n  gl_Position.y = -gl_Position.y;\n  gl_Position.z = 0.5 * (gl_Position.z + gl_Position.w);\n}\n")
    endif()
  endif()
  file(WRITE ${WORK}/${name}.${stage} "${text}")
  execute_process(
    COMMAND ${GLSLANG} -V --target-env vulkan1.0 --auto-map-locations -e ${name} --source-entrypoint main
            -o ${WORK}/${name}.spv ${WORK}/${name}.${stage}
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${name} did not compile:\n${out}")
  endif()
  file(READ ${WORK}/${name}.spv hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND body "const unsigned char ${name}_code[] = {${bytes}};\n")
  string(APPEND table "    {\"${name}\", ${name}_code, sizeof ${name}_code},\n")
endforeach()
string(APPEND body "struct MODULE {\n  const char* name;\n  const unsigned char* code;\n  size_t size;\n};\nconst MODULE modules[] = {\n${table}};\n}  // namespace\n\nconst unsigned char* spirv_module(const char* name, size_t* size) {\n  for (const MODULE& m : modules)\n    if (std::strcmp(m.name, name) == 0) {\n      *size = m.size;\n      return m.code;\n    }\n  *size = 0;\n  return nullptr;\n}\n\n}  // namespace y3d\n")
file(WRITE ${OUT}.new "${body}")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
