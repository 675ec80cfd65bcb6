# Every outside library the build uses, found once here (Debian 12 packages, listed in scripts/deps/).
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)

find_package(ZLIB REQUIRED)                                   # DEFLATE, zlib streams, CRC-32
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)     # zip archives
find_package(OpenSSL REQUIRED)                                # MD5
find_package(ICU REQUIRED COMPONENTS uc i18n)                 # Unicode character classes
find_package(CURL REQUIRED)                                   # HTTP client
find_package(pugixml REQUIRED)                                # XML
find_package(nlohmann_json REQUIRED)                          # JSON
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)                              # stand-in server, loopback tests
find_package(SDL2 REQUIRED)                                   # window, input, audio output
pkg_check_modules(EGL REQUIRED IMPORTED_TARGET egl)           # OpenGL ES 3 through EGL
pkg_check_modules(GLES REQUIRED IMPORTED_TARGET glesv2)
find_package(Freetype REQUIRED)                               # text meshes
find_package(PNG REQUIRED)                                    # engine picture decoders
find_package(JPEG REQUIRED)
pkg_check_modules(WEBP REQUIRED IMPORTED_TARGET libwebp)      # WebP decoder
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)   # WAV, AIFF, Ogg Vorbis and MP3 decoding

if(PLOTWAVE_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
  find_library(MCRYPT_LIBRARY mcrypt REQUIRED)                # Rijndael-256 test oracle
endif()
if(PLOTWAVE_TESTS OR PLOTWAVE_BENCH)
  pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)  # test and benchmark oracle of the backlog's line splitter
endif()
if(PLOTWAVE_BENCH)
  find_package(benchmark REQUIRED)
  find_package(msgpack REQUIRED CONFIG)                        # MessagePack comparison
endif()
pkg_check_modules(AVFORMAT REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil libswscale libswresample)  # engine video player
find_program(PLOTWAVE_FFMPEG ffmpeg)  # test clips of the video tests
