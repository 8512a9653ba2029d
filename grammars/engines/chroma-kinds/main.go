// The tokens Chroma gives each file with the generated XML lexer, for
// native.test.mjs to compare with the library's:
//
//	chroma-kinds LEXER.xml FILE...
//
// For each file: a line "file", then a line "TOKEN-TYPE BYTES" per token,
// BYTES its length in the file's bytes. A file is read as UTF-8 when it
// is, else a byte a character; text that gets no token is not written.
// The text is tokenised with Chroma's default options, as Hugo and
// Chroma's own tools give it: a CR LF and a lone CR are each made a LF
// first; the CR of a CR LF is counted with its LF's token.
package main

import (
	"bufio"
	"fmt"
	"os"
	"path/filepath"
	"unicode/utf8"

	"github.com/alecthomas/chroma/v2"
)

func main() {
	if len(os.Args) < 2 {
		fmt.Fprintln(os.Stderr, "usage: chroma-kinds LEXER.xml FILE...")
		os.Exit(2)
	}
	lexerFile := os.Args[1]
	lexer, err := chroma.NewXMLLexer(os.DirFS(filepath.Dir(lexerFile)), filepath.Base(lexerFile))
	if err != nil {
		fmt.Fprintf(os.Stderr, "chroma-kinds: %s: %v\n", lexerFile, err)
		os.Exit(1)
	}
	out := bufio.NewWriter(os.Stdout)
	defer out.Flush()
	for _, file := range os.Args[2:] {
		bytes, err := os.ReadFile(file)
		if err != nil {
			fmt.Fprintf(os.Stderr, "chroma-kinds: %v\n", err)
			os.Exit(1)
		}
		text := string(bytes)
		isUTF8 := utf8.Valid(bytes)
		if !isUTF8 {
			runes := make([]rune, len(bytes))
			for i, b := range bytes {
				runes[i] = rune(b)
			}
			text = string(runes)
		}
		tokens, err := lexer.Tokenise(nil, text)
		if err != nil {
			fmt.Fprintf(os.Stderr, "chroma-kinds: %s: %v\n", file, err)
			os.Exit(1)
		}
		fmt.Fprintln(out, "file")
		at := 0
		for token := tokens(); token != chroma.EOF; token = tokens() {
			start := at
			for _, r := range token.Value {
				switch {
				case r == '\n' && at+1 < len(bytes) && bytes[at] == '\r' && bytes[at+1] == '\n':
					at += 2
				case isUTF8:
					at += utf8.RuneLen(r)
				default:
					at++
				}
			}
			fmt.Fprintf(out, "%s %d\n", token.Type, at-start)
		}
	}
}
