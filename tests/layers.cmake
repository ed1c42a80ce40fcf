# The module's layering, checked on the sources: the host sits on top of the module, so nothing
# else under src/ includes it; nothing is found through a weak symbol. The shared services of
# core/globals.h are reached through their Current…() accessors, which raise error 91 themselves:
# no member dereferenced by hand, no hand guard raising 91 for one.
set(services "(gLogin|gConn|gHoldConn|gSuiteDb|gTempDb|gScratchDb|gServerData|gGLService|gTextService|gCAHelper|gStCost|gUnitStCost|gRunningFuncs)")
set(owner "(G\\(\\)|(^|[^A-Za-z0-9_])g)\\.")
set(aroundAccessor
    "${owner}${services}->"                                    # G().gConn->Execute(...)
    "\\*\\(?(G\\(\\)|g)\\.${services}([^A-Za-z0-9_]|$)"         # *G().gLogin
    "!${owner}${services}([^A-Za-z0-9_]|$).*Raise\\(91")      # if (!g.gSuiteDb) com::Raise(91...
file(GLOB_RECURSE sources ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cpp)
set(faults "")
foreach(f ${sources})
  file(RELATIVE_PATH rel ${SOURCE_DIR} ${f})
  file(STRINGS ${f} lines REGEX "#include \"host/|__attribute__\\(\\(weak\\)\\)|\\.g[A-Z]")
  foreach(line ${lines})
    if(line MATCHES "#include \"host/|__attribute__\\(\\(weak\\)\\)")
      if(line MATCHES "#include \"host/" AND rel MATCHES "^src/host/")
        continue()
      endif()
      string(APPEND faults "  ${rel}: ${line}\n")
      continue()
    endif()
    foreach(p ${aroundAccessor})
      if(line MATCHES "${p}")
        string(APPEND faults "  ${rel}: ${line} (reach the service through its accessor)\n")
        break()
      endif()
    endforeach()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "layering broken:\n${faults}")
endif()
