// A Rouge lexer for AutoLISP as a gem of its own (rouge-autolisp), made
// from the autolisp reading's built-in list and prefixes. Rouge lexes the
// whole text with Ruby's regular expressions; each symbol is read whole and
// its kind found in Ruby, the names in a Set looked up in ASCII lower case,
// as the reading folds them.
import * as p from './autolisp-patterns.mjs';
import * as d from './dcl-patterns.mjs';

// Ruby source text of a regular expression literal.
const ruby = (pattern) => `/${pattern.replace(/\//g, '\\/')}/`;
const quoted = (text) => `'${text.replace(/[\\']/g, '\\$&')}'`;

/// The lexer's Ruby source: lib/rouge/lexers/autolisp.rb.
export function makeRougeLexer(names, prefixes) {
  const list = [...names].sort();
  const wrapped = [];
  let line = '';
  for (const name of list.map(quoted)) {
    if (line.length + name.length > 96) { wrapped.push(line.trimEnd()); line = ''; }
    line += `${name}, `;
  }
  wrapped.push(line.replace(/, $/, ''));
  return `# frozen_string_literal: true

# AutoLISP for Rouge, made by lspcolor's grammars/generate.mjs from the
# autolisp reading's built-in list: do not edit.
require 'rouge'
require 'set'

module Rouge
  module Lexers
    # AutoLISP as lspcolor's autolisp reading takes it apart: built-ins in
    # any ASCII letter case, the name after (defun, strings with escapes,
    # ; and ;| |; comments.
    class AutoLISP < RegexLexer
      title 'AutoLISP'
      desc 'AutoLISP, the Lisp of AutoCAD (lspcolor)'
      tag 'autolisp'
      aliases 'lsp'
      filenames '*.lsp', '*.mnl'
      mimetypes 'text/x-autolisp'

      BUILTINS = Set.new([
        ${wrapped.join('\n        ')}
      ]).freeze
      PREFIXES = [${prefixes.map(quoted).join(', ')}].freeze
      DEFUNS = Set.new(['defun', 'defun-q']).freeze
      CONSTANTS = Set.new(['t', 'nil']).freeze
      INTEGER = ${ruby(`\\A${p.integer}\\z`)}
      REAL = ${ruby(`\\A${p.real}\\z`)}
      SYMBOL = ${ruby(p.symbol)}
      BLANKS = ${ruby(p.blanks)}

      # The kind of a number, or nil.
      def self.number_kind(symbol)
        return Num::Integer if INTEGER.match?(symbol)
        return Num::Float if REAL.match?(symbol)

        nil
      end

      # The kind of a symbol read whole; only ASCII letters fold.
      def self.symbol_kind(symbol)
        folded = symbol.downcase(:ascii)
        number_kind(symbol) ||
          if CONSTANTS.include?(folded) then Keyword::Constant
          elsif symbol == '.' then Operator
          elsif BUILTINS.include?(folded) || PREFIXES.any? { |prefix| folded.length > prefix.length && folded.start_with?(prefix) }
            Name::Builtin
          else Name
          end
      end

      # What the reading does not count as text: everything from the first
      # NUL, and a final run of end-of-file marks with the line ends among
      # them. It is consumed and gets no token.
      state :text_end do
        rule(${ruby(p.droppedEndOfFile)}) {}
        rule(${ruby(p.droppedAfterNul)}) {}
      end

      state :comments do
        rule %r/;\\|/, Comment::Multiline, :block_comment
        rule ${ruby(p.lineComment)}, Comment::Single
      end

      state :root do
        mixin :text_end
        mixin :comments
        rule %r/"/, Str::Double, :string
        rule %r/\\(/, Punctuation, :after_open
        rule %r/\\)/, Punctuation
        rule %r/'/, Operator
        rule BLANKS, Text::Whitespace
        rule(SYMBOL) { |m| token AutoLISP.symbol_kind(m[0]) }
      end

      # After a "(", over blanks and comments: a defun there names the
      # symbol after it.
      state :after_open do
        mixin :text_end
        rule BLANKS, Text::Whitespace
        mixin :comments
        rule SYMBOL do |m|
          if DEFUNS.include?(m[0].downcase(:ascii))
            token Name::Builtin
            goto :defun_name
          else
            token AutoLISP.symbol_kind(m[0])
            pop!
          end
        end
        rule(//) { pop! }
      end

      # The next symbol is the name (a number stays a number); a
      # parenthesis, a quote or a string defines nothing.
      state :defun_name do
        mixin :text_end
        rule BLANKS, Text::Whitespace
        mixin :comments
        rule SYMBOL do |m|
          token AutoLISP.number_kind(m[0]) || Name::Function
          pop!
        end
        rule(//) { pop! }
      end

      state :string do
        mixin :text_end
        rule %r/"/, Str::Double, :pop!
        rule ${ruby(p.escape)}, Str::Escape
        rule ${ruby(p.lineEnd)}, Text::Whitespace
        rule ${ruby(p.stringText)}, Str::Double
      end

      state :block_comment do
        mixin :text_end
        rule %r/\\|;/, Comment::Multiline, :pop!
        rule ${ruby(p.lineEnd)}, Text::Whitespace
        rule ${ruby(p.blockCommentText)}, Comment::Multiline
      end
    end
  end
end
`;
}

/// The DCL lexer's Ruby source: lib/rouge/lexers/dcl.rb. Words are read
/// in their letter case; a word's kind is where it stands: right after a
/// ":" (over blanks and comments) a tile type, before ":" on its line the
/// name defined, before "=" an attribute.
export function makeRougeDclLexer(tileTypes) {
  return `# frozen_string_literal: true

# DCL for Rouge, made by lspcolor's grammars/generate.mjs from the dcl
# reading's tile types: do not edit.
require 'rouge'
require 'set'

module Rouge
  module Lexers
    # AutoCAD's dialog language as lspcolor's dcl reading takes it apart.
    class DCL < RegexLexer
      title 'DCL'
      desc 'DCL, the dialog language of AutoCAD (lspcolor)'
      tag 'dcl'
      mimetypes 'text/x-dcl'

      TILE_TYPES = Set.new([${tileTypes.map(quoted).join(', ')}]).freeze
      INTEGER = ${ruby(`\\A${d.integer}\\z`)}
      REAL = ${ruby(`\\A${d.real}\\z`)}
      WORD = ${ruby(d.word)}
      BLANKS = ${ruby(d.blanks)}
      # The sign after a word on its line, past blanks, if it is one of these.
      FOLLOWING = ${ruby(`${d.lineBlanks}([:=])`)}

      def self.number_kind(word)
        return Num::Integer if INTEGER.match?(word)
        return Num::Float if REAL.match?(word)

        nil
      end

      # The kind of a word that does not stand after a ":".
      def self.word_kind(word, following)
        number_kind(word) ||
          if following == ':' then Name::Function
          elsif following == '=' then Name
          elsif word == 'true' || word == 'false' then Keyword::Constant
          elsif word == '@include' || TILE_TYPES.include?(word) then Name::Builtin
          else Name
          end
      end

      state :text_end do
        rule(${ruby(d.droppedEndOfFile)}) {}
        rule(${ruby(d.droppedAfterNul)}) {}
      end

      state :comments do
        rule %r{/\\*}, Comment::Multiline, :block_comment
        rule(${ruby(d.lineComment)}, Comment::Single)
      end

      state :root do
        mixin :text_end
        mixin :comments
        rule %r/"/, Str::Double, :string
        rule %r/[{}]/, Punctuation
        rule %r/:/, Operator, :tile_type
        rule %r/[=;]/, Operator
        rule BLANKS, Text::Whitespace
        rule WORD do |m|
          word = m[0]
          following = m.check(FOLLOWING) && m[1]
          token DCL.word_kind(word, following), word
        end
      end

      # After a ":", over blanks, comments and line ends: a tile type.
      state :tile_type do
        mixin :text_end
        rule BLANKS, Text::Whitespace
        mixin :comments
        rule %r/:/, Operator
        rule WORD do |m|
          token DCL.number_kind(m[0]) || (TILE_TYPES.include?(m[0]) ? Name::Builtin : Name)
          pop!
        end
        rule(//) { pop! }
      end

      # A string ends at its line end.
      state :string do
        mixin :text_end
        rule %r/"/, Str::Double, :pop!
        rule(${ruby(d.escape)}, Str::Escape)
        rule(${ruby(d.lineEnd)}) { token Text::Whitespace; pop! }
        rule(${ruby(d.stringText)}, Str::Double)
      end

      state :block_comment do
        mixin :text_end
        rule %r{\\*/}, Comment::Multiline, :pop!
        rule(${ruby(d.lineEnd)}, Text::Whitespace)
        rule(${ruby(d.blockCommentText)}, Comment::Multiline)
      end
    end
  end
end
`;
}

/// The gem's files, path to text: the gemspec, the lexer, and the file
/// that Jekyll's `plugins:` and Bundler require by the gem's name.
export function makeRougeGem(names, prefixes, version, tileTypes = null) {
  const dcl = tileTypes ? { 'lib/rouge/lexers/dcl.rb': makeRougeDclLexer(tileTypes) } : {};
  return {
    'rouge-autolisp.gemspec': `# frozen_string_literal: true

# Made by lspcolor's grammars/generate.mjs: do not edit.
Gem::Specification.new do |gem|
  gem.name = 'rouge-autolisp'
  gem.version = ${quoted(version)}
  gem.summary = 'AutoLISP${tileTypes ? ' and DCL' : ''} for the Rouge highlighter'
  gem.description = 'A Rouge lexer for AutoLISP, made by lspcolor from its autolisp reading: ' \\
                    'built-ins in any letter case, the name after defun, escapes, block comments.'
  gem.authors = ['lspcolor']
  gem.license = 'MIT'
  gem.files = [${['lib/rouge-autolisp.rb', 'lib/rouge/lexers/autolisp.rb', ...Object.keys(dcl), 'LICENSE'].map(quoted).join(', ')}]
  gem.require_paths = ['lib']
  gem.required_ruby_version = '>= 2.5'
  gem.add_runtime_dependency 'rouge', '>= 3.0', '< 5'
end
`,
    'lib/rouge-autolisp.rb': `# frozen_string_literal: true

# Made by lspcolor's grammars/generate.mjs: do not edit.
require 'rouge'
require 'rouge/lexers/autolisp'
${tileTypes ? "require 'rouge/lexers/dcl'\n" : ''}`,
    'lib/rouge/lexers/autolisp.rb': makeRougeLexer(names, prefixes),
    ...dcl,
  };
}
