# frozen_string_literal: true

# The tokens Rouge gives each file with the generated lexer, for
# native.test.mjs to compare with the library's:
#
#   ruby rouge-kinds.rb LEXER FILE...
#
# LEXER is the lexer's tag: autolisp or dcl.
# The gem is found as Ruby finds an installed one (GEM_PATH, or -I its lib
# folder). For each file: a line "file", then a
# line "TOKEN-TYPE BYTES" per token, BYTES its length in the file's bytes.
# A file is read as UTF-8 when it is, else a byte a character; text that
# gets no token is not written.
require 'rouge-autolisp'

tag = ARGV.shift
lexer = Rouge::Lexer.find(tag) or abort("rouge-kinds.rb: no lexer #{tag} in Rouge")
out = $stdout
ARGV.each do |file|
  bytes = File.binread(file)
  text = bytes.dup.force_encoding(Encoding::UTF_8)
  utf8 = text.valid_encoding?
  text = bytes.dup.force_encoding(Encoding::ISO_8859_1).encode(Encoding::UTF_8) unless utf8
  out << "file\n"
  lexer.lex(text) { |token, value| out << "#{token.qualname} #{utf8 ? value.bytesize : value.length}\n" }
end
