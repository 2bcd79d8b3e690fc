# Runs the Windows programs of a cross build (the test binary, and through it
# tagmix.exe) under wine, headless, in a prefix of its own under the build
# directory. wine's background services must already run in that prefix
# (scripts/run-tests windows starts them with wineboot -i and keeps the server
# up with wineserver -p); otherwise every test waits on them for minutes.
# Without the winedbg override a crashing test can end with status 0.
# wine takes its code pages from the locale: C.UTF-8 gives the OEM code page
# 437 whatever the developer's own locale is.
set(TAGMIX_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
find_program(TAGMIX_WINE wine REQUIRED)
set(TAGMIX_WINE_ENVIRONMENT
  WINEPREFIX=${TAGMIX_WINE_PREFIX}
  WINEDEBUG=-all
  WINEDLLOVERRIDES=winedbg.exe=d)
# scripts/wine-run starts a program once more when wine failed to start it.
set(TAGMIX_WINE_RUN ${PROJECT_SOURCE_DIR}/scripts/wine-run ${TAGMIX_WINE})
set(CMAKE_CROSSCOMPILING_EMULATOR
  ${CMAKE_COMMAND} -E env ${TAGMIX_WINE_ENVIRONMENT} LC_ALL=C.UTF-8 ${TAGMIX_WINE_RUN})
