# Warnings and hardening for the project's own targets, which each link this
# target privately; what a target takes from elsewhere keeps its own flags.
add_library(qort5_build_flags INTERFACE)
set(gnu_like $<NOT:$<CXX_COMPILER_ID:MSVC>>)
# Hardening, as Debian builds its packages; fortify needs the optimiser.
set(hardened $<AND:${gnu_like},$<CONFIG:Release,RelWithDebInfo,MinSizeRel>>)
target_compile_options(qort5_build_flags INTERFACE
    $<$<CXX_COMPILER_ID:MSVC>:/W4 /permissive->
    $<${gnu_like}:-Wall -Wextra -Wpedantic>
    $<${hardened}:-fstack-protector-strong>)
target_compile_definitions(qort5_build_flags INTERFACE $<${hardened}:_FORTIFY_SOURCE=2>)
target_link_options(qort5_build_flags INTERFACE $<${hardened}:LINKER:-z,relro,-z,now>)
